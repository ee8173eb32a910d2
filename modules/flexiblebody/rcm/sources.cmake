# Beams in redundant coordinates: the planar element's closed forms (generated, see
# generator/), the elements and the beam bodies.
list(APPEND flexiblebody_sources
  rcm/planar_closed_forms.cc
  rcm/finite_element_1s_21_rcm.cc
  rcm/flexible_body_1s_21_rcm.cc
  rcm/curve_file.cc
  rcm/position_function.cc
  rcm/trafo_33_rcm.cc
  rcm/weight_33_rcm.cc
  rcm/finite_element_1s_33_rcm.cc
  rcm/flexible_body_1s_33_rcm.cc)
