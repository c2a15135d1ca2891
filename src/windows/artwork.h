#pragma once

#include <QImage>

namespace quorvex {

// The fixed pictures of the small windows, drawn rather than shipped as files.
QImage aboutEmblem(int size);      // the picture in the About window's bevel
QImage aboutFullPicture(int size); // the picture that fills the About window from the side-panel button
QImage logoPlaceholder(int width, int height);

} // namespace quorvex
