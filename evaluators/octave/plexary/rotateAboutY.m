function A = rotateAboutY(phi)
  % Rotation matrix of the angle phi about the y axis.
  c = cos(phi); s = sin(phi);
  A = [c, 0, s; 0, 1, 0; -s, 0, c];
end
