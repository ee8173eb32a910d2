# Annular plates: the Mindlin sector element, the disk element, the plate bodies and the
# NURBS disk contour.
list(APPEND flexiblebody_sources
  plates/sector_integrals.cc
  plates/mindlin_element.cc
  plates/plate_body.cc
  plates/disk_element.cc
  plates/disk_body.cc
  plates/mindlin_body.cc
  plates/nurbs_disk.cc)
