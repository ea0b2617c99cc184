#pragma once

class QPainter;

// The light blue gradient with a darker bottom line that the search field
// and the scope bar share.
namespace BWBarBackground {
void paint(QPainter *painter, int width, int height);
}
