function A = rotateAboutX(phi)
  % Rotation matrix of the angle phi about the x axis.
  c = cos(phi); s = sin(phi);
  A = [1, 0, 0; 0, c, -s; 0, s, c];
end
