# The Cosserat rods and the bending-torsion-axial beam: their elements and bodies.
list(APPEND flexiblebody_sources
  rods/finite_element_1s23_bta.cc
  rods/flexible_body_1s23_bta.cc
  rods/finite_element_1s21_cosserat_translation.cc
  rods/finite_element_1s21_cosserat_rotation.cc
  rods/flexible_body_1s_cosserat.cc
  rods/flexible_body_1s21_cosserat.cc
  rods/proper_orthogonal_decomposition.cc
  rods/finite_element_1s33_cosserat_translation.cc
  rods/finite_element_1s33_cosserat_rotation.cc
  rods/flexible_body_1s33_cosserat.cc)
