#pragma once
// Fixture of the 2-D drawing and transform tests: a game application with
// its lists, a draw context with a graphics device and a draw target over a
// fake device record, the image's drawing constants, a log of the Direct3D
// calls, the vertices of every draw and the uploaded shader constants, and
// doubles of the matrix routines and D3DX helpers that follow their
// contracts.

#include <array>
#include <string>
#include <vector>

#include "generated/default/graphics/render_target.h"
#include "generated/default/graphics/transform_lists.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/matrix_reference.h"
#include "generated/default/tests/vertex_draws.h"

namespace orvane::main_image {

class DrawingTest : public MainImageTest {
 protected:
  DrawingTest();

  void SetFloat(DataSymbol symbol, float value) { Poke<float>(Addr(symbol), value); }
  void SetTargetSize(float width, float height);

  // The transform stack as host matrices, bottom first.
  std::vector<reference::M34> Stack();
  void SetStack(const std::vector<reference::M34>& matrices);
  reference::M34 ReadMatrix(uint32_t at);
  void WriteMatrix(uint32_t at, const reference::M34& m);

  // A task whose Draw records the clip rectangle and the stack depth.
  uint32_t NewRecordingChild();

  std::vector<std::string> events_;  // Direct3D calls as "Name(arguments after the device)"
  std::vector<DrawCall> draws_;
  std::vector<reference::M44> constants_;  // c0..c3 of every upload
  std::vector<std::array<float, 4>> child_clips_;
  std::vector<size_t> child_depths_;

  uint32_t app_ = 0;
  uint32_t device_ = 0;
  uint32_t gd_ = 0;
  uint32_t dt_ = 0;
  uint32_t dc_ = 0;

 private:
  void LogCall(CodeSymbol symbol, int arguments);
  void RegisterMatrixDoubles();
};

}  // namespace orvane::main_image
