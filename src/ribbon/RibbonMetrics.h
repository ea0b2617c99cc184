#pragma once

// Sizes of the ribbon's parts, in pixels.
namespace Ribbon::Metrics {
constexpr int QuickAccessRowHeight = 26;
constexpr int TabRowHeight = 24;
constexpr int TabPadding = 11;
constexpr int TabSpacing = 2;
constexpr int PageMargin = 3;
// A group: content of three small rows (or one large button) over a caption.
constexpr int SmallButtonHeight = 22;
constexpr int ContentHeight = 3 * SmallButtonHeight;
constexpr int GroupTopMargin = 3;
constexpr int GroupSideMargin = 2;
constexpr int CaptionHeight = 16;
constexpr int GroupHeight = GroupTopMargin + ContentHeight + 3 + CaptionHeight;
constexpr int GroupSpacing = 2;
constexpr int PageAreaHeight = GroupHeight + 2 * PageMargin + 1;
constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
constexpr int MenuArrowWidth = 11;
constexpr int SeparatorWidth = 6;
constexpr int PopupBarRowHeight = 30;
} // namespace Ribbon::Metrics
