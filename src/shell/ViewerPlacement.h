#pragma once
// The document viewer's place and size, kept with the program settings (left and top 0:
// centred on the screen).
namespace vx {

struct ViewerPlacementValues {
  int EditorLeft = 0;
  int EditorTop = 0;
  int EditorWidth = 800;
  int EditorHeight = 600;
};
ViewerPlacementValues& viewerPlacementValues();

}  // namespace vx
