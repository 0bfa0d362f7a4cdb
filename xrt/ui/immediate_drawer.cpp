/*
 * Holds what the renderers' drawers have in common: the presenter they serve, and the target and
 * coordinate space of the drawing in progress. Begin keeps only the context's address, so the
 * context must live until End clears it. In between, ScissorToRenderTarget uses both to turn a
 * clip rectangle into target pixels.
 */
#include "xrt/ui/immediate_drawer.h"

#include <algorithm>
#include <cmath>

#include "xrt/ui/presenter.h"

namespace xrt::ui {

void ImmediateDrawer::Begin(UIDrawContext& context, float coordinate_space_width,
                            float coordinate_space_height) {
  draw_context_ = &context;
  coordinate_space_width_ = coordinate_space_width;
  coordinate_space_height_ = coordinate_space_height;
}

void ImmediateDrawer::End() {
  draw_context_ = nullptr;
  coordinate_space_width_ = 0.0f;
  coordinate_space_height_ = 0.0f;
}

void ImmediateDrawer::SetPresenter(Presenter* presenter) {
  if (presenter == presenter_) return;
  // The old presenter is left before the field changes and the new one entered after, so in both
  // callbacks presenter() returns the presenter passed in.
  if (presenter_) OnLeavePresenter(*presenter_);
  presenter_ = presenter;
  if (presenter_) OnEnterPresenter(*presenter_);
}

bool ImmediateDrawer::ScissorToRenderTarget(const ImmediateDraw& draw, int32_t& x, int32_t& y,
                                            uint32_t& width, uint32_t& height) const {
  if (!draw_context_) return false;
  const auto target_width = static_cast<int64_t>(draw_context_->render_target_width());
  const auto target_height = static_cast<int64_t>(draw_context_->render_target_height());
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = target_width;
  int64_t bottom = target_height;
  if (draw.scissor) {
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
    if (!(coordinate_space_width_ > 0.0f) || !(coordinate_space_height_ > 0.0f)) return false;
    const double scale_x = static_cast<double>(target_width) / coordinate_space_width_;
    const double scale_y = static_cast<double>(target_height) / coordinate_space_height_;
    // Whole pixels that the rectangle touches; NaN edges leave nothing.
    const auto edge = [](double value, int64_t limit, bool round_up) -> int64_t {
      if (std::isnan(value)) return 0;
      const double pixel = round_up ? std::ceil(value) : std::floor(value);
      // Clamped while still a double, since casting a value that the integer can't hold is
      // undefined.
      return static_cast<int64_t>(std::clamp(pixel, 0.0, static_cast<double>(limit)));
    };
    // With a target 1920 wide over a space 1280 wide the scale is 1.5: edges 10.5 and 20.5 become
    // 15.75 and 30.75, so left is 15, right 31 and the width 16.
    left = edge(draw.scissor_left * scale_x, target_width, false);
    top = edge(draw.scissor_top * scale_y, target_height, false);
    right = edge(draw.scissor_right * scale_x, target_width, true);
    bottom = edge(draw.scissor_bottom * scale_y, target_height, true);
  }
  if (left >= right || top >= bottom) return false;
  x = static_cast<int32_t>(left);
  y = static_cast<int32_t>(top);
  width = static_cast<uint32_t>(right - left);
  height = static_cast<uint32_t>(bottom - top);
  return true;
}

}  // namespace xrt::ui
