#pragma once
// The virtual trackball of the tool-path canvases: a mouse drag read as the turn of a ball
// under the window. Quaternions are four floats x, y, z, w (vector part first; the identity
// is 0, 0, 0, 1); vectors are three floats; matrices are sixteen floats in the order
// glMultMatrixf takes them. Intermediate results are computed in double and stored in float.
// GUI thread only.

// The rotation for a drag from (x1, y1) to (x2, y2), in window coordinates mapped to -1..1.
void tb_quat_from_drag(float q[4], float x1, float y1, float x2, float y2);
// dest = q2 * q1 (q1 first, then q2); dest may be q1 or q2. Every 98th composition of the
// process renormalises its result, which bounds the drift of repeated compositions.
void tb_quat_compose(const float q1[4], const float q2[4], float dest[4]);
void tb_quat_matrix(float m[16], const float q[4]);
// The turn by phi radians about the axis, which is normalised in place.
void tb_quat_from_axis(float axis[3], float phi, float q[4]);
// Height of the trackball surface above (x, y): a sphere of radius r near the centre, a
// hyperbolic sheet outside r / sqrt 2, meeting without a step.
float tb_sphere_depth(float r, float x, float y);
// Divides each component by the sum of the squares (not its root): a length of 1 + e becomes
// about 1 - e.
void tb_quat_normalize(float q[4]);
// Compositions since the last renormalisation.
int tb_compose_count();

void tb_vec_zero(float v[3]);
void tb_vec_set(float v[3], float x, float y, float z);
void tb_vec_sub(const float a[3], const float b[3], float out[3]);
void tb_vec_copy(const float from[3], float to[3]);
void tb_vec_cross(const float a[3], const float b[3], float out[3]);
float tb_vec_length(const float v[3]);
void tb_vec_scale(float v[3], float factor);
void tb_vec_normalize(float v[3]);
float tb_vec_dot(const float a[3], const float b[3]);
void tb_vec_add(const float a[3], const float b[3], float out[3]);
