# The Cosserat rods and the bending-torsion-axial beam: their elements and bodies.
list(APPEND flexiblebody_sources
  rods/finite_element_1s23_bta.cc
  rods/flexible_body_1s23_bta.cc)
