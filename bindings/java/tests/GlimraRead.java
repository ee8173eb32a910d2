import org.jorvak.glimra.Arrow;
import org.jorvak.glimra.CoilSpring;
import org.jorvak.glimra.Cube;
import org.jorvak.glimra.Group;
import org.jorvak.glimra.ObjectVector;
import org.jorvak.glimra.glimra;

/** Reads a visualisation file through the binding and prints what it holds, a line each:
 *  every object (name and class, groups descended), the cube's row count and row 5, then the
 *  spring's settings, row count and row 5 and the arrow's reference point; then what getRow
 *  says of the row past the last. With a second argument "close" the group is closed at the
 *  end and the cube's row count printed again; otherwise the JVM's end closes the file. */
public class GlimraRead {
  static void list(Group g, String indent) {
    ObjectVector objects = g.getObjects();
    for (int i = 0; i < objects.size(); ++i) {
      org.jorvak.glimra.Object o = objects.get(i);
      System.out.println(indent + o.getName() + " " + o.getClassName());
      Group child = glimra.toGroup(o);
      if (child != null)
        list(child, indent + "  ");
    }
  }

  public static void main(String[] args) {
    Group top = glimra.createGroup();
    top.setFileName(args[0]);
    top.read();
    list(top, "");
    Cube cube = glimra.toCube(top.getObjects().get(0));
    System.out.println("rows " + cube.getRows());
    StringBuilder row = new StringBuilder("row5");
    for (double v : cube.getRow(5))
      row.append(" ").append(Double.toString(v));
    System.out.println(row);
    System.out.println("not a cube " + (glimra.toCube(top.getObjects().get(1)) == null));
    ObjectVector vectors = glimra.toGroup(top.getObjects().get(1)).getObjects();
    CoilSpring spring = glimra.toCoilSpring(vectors.get(1));
    System.out.println("spring " + spring.getSpringRadius() + " " + spring.getNumberOfCoils() + " rows " + spring.getRows());
    StringBuilder springRow = new StringBuilder("row5");
    for (double v : spring.getRow(5))
      springRow.append(" ").append(Double.toString(v));
    System.out.println(springRow);
    Arrow arrow = glimra.toArrow(vectors.get(0));
    System.out.println("arrow " + arrow.getReferencePoint() + " not a spring " + (glimra.toCoilSpring(vectors.get(0)) == null));
    try {
      cube.getRow(cube.getRows());
      System.out.println("past the end: no error");
    } catch (RuntimeException e) {
      System.out.println("past the end: " + e.getMessage());
    }
    if (args.length > 1 && args[1].equals("close")) {
      top.close();
      System.out.println("closed rows " + cube.getRows());
    }
  }
}
