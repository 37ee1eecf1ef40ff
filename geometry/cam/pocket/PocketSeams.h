// Where the loops of a pocket tree start (their seams) and where the cut begins: the loop the
// start point lies in, the seams placed from the loop the cut begins at out to the root so
// that each loop is reached from the one cut before it without lifting the tool, the nodes
// split where it cannot be, and the entry points of the nodes entered by a link.
#pragma once

#include "geometry/cam/pocket/PocketTree.h"

// Applies the start point (or null) and the centre start to the tree built and places every
// seam; a stepover s apart is within reach. False when out of memory (the tree stays whole).
bool cam_pocket_place_seams(cam_pocket_node* root, const geo_point* start_point, bool center_start, double s);

// The node holding the loop; null when none does.
cam_pocket_node* cam_pocket_node_of_contour(cam_pocket_node* root, const cam_contour* contour);
