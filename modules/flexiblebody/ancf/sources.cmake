# The beams in absolute nodal coordinates: their elements and bodies.
list(APPEND flexiblebody_sources
  ancf/normalized_vector.cc
  ancf/finite_element_1s21_ancf.cc
  ancf/finite_element_1s33_ancf.cc
  ancf/finite_element_1s33_ancf_forces.cc
  ancf/flexible_body_1s21_ancf.cc
  ancf/flexible_body_1s33_ancf.cc)
