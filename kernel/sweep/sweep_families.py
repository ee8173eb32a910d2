"""The families of the sweep by name: each gives its cases and comparisons for the default or
the full run, its base cases also along the scale axis."""
import family_approaches
import family_belts
import family_bevel_gears
import family_circle_frustum
import family_contour_ends
import family_contours
import family_cuboid
import family_curves
import family_disks
import family_edges
import family_euler_scales
import family_flexible
import family_friction
import family_gears
import family_governor
import family_held_rows
import family_isosceles
import family_loops
import family_piles
import family_plane_frustum
import family_point_plane
import family_prescribed
import family_slip
import family_squeezer
import family_stepping_thresholds
import family_tube
import family_turning_slip
import family_tyre_reach
import family_tyres
import family_welded
import sweep_scale

BUILDERS = {
    "drop": family_point_plane.drop_cases,
    "lifted_ball": family_point_plane.lifted_cases,
    "hop": family_point_plane.hop_cases,
    "slip": family_slip.slip_cases,
    "late_start": family_slip.late_start_cases,
    "belts": family_belts.belt_cases,
    "v_groove": family_contours.groove_cases,
    "convex_edge": family_contours.edge_cases,
    "contour_ends": family_contour_ends.end_cases,
    "circle_groove": family_contours.circle_groove_cases,
    "loops": family_loops.loop_cases,
    "bricard": family_loops.bricard_cases,
    "four_bar": family_loops.four_bar_cases,
    "governor": family_governor.governor_cases,
    "squeezer": family_squeezer.squeezer_cases,
    "slider_crank": family_loops.slider_crank_cases,
    "isosceles_crank": family_isosceles.isosceles_cases,
    "cuboid": family_cuboid.box_cases,
    "stack": family_cuboid.stack_cases,
    "piles": family_piles.pile_cases,
    "rocking": family_cuboid.rocking_cases,
    "tube": family_tube.tube_cases,
    "nurbs": family_curves.arc_cases("nurbs"),
    "polar": family_curves.arc_cases("polar"),
    "spatial": family_curves.arc_cases("spatial"),
    "edges": family_edges.edge_cases,
    "disks": family_disks.disk_cases,
    "gears": family_gears.gear_cases,
    "flexible": family_flexible.flexible_cases,
    "grazing": family_approaches.graze_cases,
    "behind_plane": family_approaches.behind_cases,
    "tyre_reach": family_tyre_reach.tyre_reach_cases,
    "friction_laws": family_friction.friction_cases,
    "prescribed_jump": family_prescribed.prescribed_cases,
    "tyres": family_tyres.tyre_cases,
    "plane_with_frustum": family_plane_frustum.frustum_plane_cases,
    "circle_frustum": family_circle_frustum.circle_frustum_cases,
    "bevel_gears": family_bevel_gears.bevel_cases,
    "welded": family_welded.welded_cases,
    "pivot_approaches": family_stepping_thresholds.pivot_cases,
    "drift_projection": family_stepping_thresholds.drift_cases,
    "turning_slip": family_turning_slip.turning_cases,
    "euler_scales": family_euler_scales.euler_cases,
    "worn_rows": family_held_rows.worn_cases,
    "tied_rows": family_held_rows.tied_cases,
    "gap_rounding": family_held_rows.rounding_cases,
    "odex_rows": family_held_rows.odex_cases,
}


def with_scales(builder):
    def cases(scope):
        family_cases, comparisons = builder(scope)
        return family_cases + sweep_scale.scale_cases(family_cases, scope), comparisons
    return cases


FAMILIES = {name: with_scales(builder) for name, builder in BUILDERS.items()}
