#pragma once

#include <QImage>

#include <vector>

namespace halcyrix::skingen {

// Top view of the thirteen-button mouse on the button page's background;
// button `highlighted` (1..13) in the accent colour, 0 for none.
QImage DrawMouse(int highlighted, QSize size);

// Battery picture: step -1 unknown, 0 empty .. 6 full.
QImage DrawBattery(int step, QSize size, int scale = 1);

// The tray icon at one size, connected or unplugged.
QImage DrawTrayIcon(int size, bool connected);
// The program's icon in the desktop's menu: the mouse on a dark tile.
QImage DrawAppIcon(int size);

// An .ico file holding the images (PNG-compressed entries).
QByteArray EncodeIco(const std::vector<QImage>& images);

// The home page: the mouse large, on its own background (at the look's
// device pixel ratio).
void DrawHome(QImage& look);

} // namespace halcyrix::skingen
