function A = euler(PHI, theta, phi)
  % Orientation of the angles about z, then the new x, then the new z.
  A = rotateAboutZ(PHI) * rotateAboutX(theta) * rotateAboutZ(phi);
end
