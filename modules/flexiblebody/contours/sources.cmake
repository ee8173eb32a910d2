# The contours of flexible bodies: one-parameter contours of beams, the band, the bases of
# the neutral and NURBS contours, and the module's table of contact pairs.
list(APPEND flexiblebody_sources
  contours/contour_1s.cc
  contours/flexible_band.cc
  contours/neutral_contour_factories.cc
  contours/flexible_contour.cc
  contours/contact_pairing_flexible.cc
  contours/flexible_planar_nurbs_contour.cc
  contours/nodes_contour.cc
  contours/nodes_contacts.cc
  contours/circle_band_contacts.cc
  contours/glimra_dynamic_nurbs.cc
  contours/nurbs_surface_fit.cc
  contours/nurbs_contour_settings.cc
  contours/flexible_spatial_nurbs_contour.cc
  contours/flexible_spatial_ffr_nurbs_contour.cc
  contours/flexible_planar_ffr_nurbs_contour.cc
  contours/contour_registrations.cc
  contours/neutral_nurbs_curves.cc
  contours/neutral_nurbs_surfaces.cc
  contours/neutral_cosserat_contour.cc
  contours/neutral_linear_external_ffr_contours.cc
  contours/circle_disk_function.cc
  contours/disk_contacts.cc)
