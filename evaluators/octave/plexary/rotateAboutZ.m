function A = rotateAboutZ(phi)
  % Rotation matrix of the angle phi about the z axis.
  c = cos(phi); s = sin(phi);
  A = [c, -s, 0; s, c, 0; 0, 0, 1];
end
