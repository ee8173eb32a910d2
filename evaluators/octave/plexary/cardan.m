function A = cardan(alpha, beta, gamma)
  % Orientation of the angles about x, then the new y, then the new z.
  A = rotateAboutX(alpha) * rotateAboutY(beta) * rotateAboutZ(gamma);
end
