# The floating-frame-of-reference bodies.
list(APPEND flexiblebody_sources
  ffr/generic_flexible_ffr_body.cc
  ffr/generic_flexible_ffr_body_kinematics.cc
  ffr/generic_flexible_ffr_body_kinetics.cc
  ffr/model_data_readers.cc
  ffr/flexible_ffr_body.cc
  ffr/glimra_flexible_body.cc
  ffr/external_flexible_ffr_body.cc
  ffr/ffr_interface_node_frame.cc
  ffr/flexible_body_linear_external_ffr.cc)
