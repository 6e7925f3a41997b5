// MouseTargetApi.h: what scripts see of pointer input: the mouse-target classes and the application's
// registry methods add_mouse_target, remove_mouse_target and run_mouse_target.
#pragma once

namespace bind {
class Namespace;
}

// zari_cpp.MouseTargetBaseType (care_about_drag_button_down, care_about_drag_button_up, get_shape) and
// the three shapes MouseTargetRectangle, MouseTargetTriangle, MouseTargetCircle with define; the
// registry methods on GameApplication.
void register_mouse_targets(bind::Namespace& ns);
