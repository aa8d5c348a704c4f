#include "program/desktop_key_legends.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace halcyrix {

namespace {

constexpr int kXKeycodeOffset = 8;  // X keycodes are evdev codes plus 8

// A dead key types nothing by itself; its legend is the accent it puts on.
QString DeadKeyLegend(xcb_keysym_t sym)
{
    static const std::map<xcb_keysym_t, char16_t> kAccents{
        {0xFE50, u'`'},    {0xFE51, u'\u00B4'}, {0xFE52, u'^'},      {0xFE53, u'~'},
        {0xFE54, u'\u00AF'}, {0xFE55, u'\u02D8'}, {0xFE56, u'\u02D9'}, {0xFE57, u'\u00A8'},
        {0xFE58, u'\u00B0'}, {0xFE59, u'\u02DD'}, {0xFE5A, u'\u02C7'}, {0xFE5B, u'\u00B8'},
        {0xFE5C, u'\u02DB'},
    };
    const auto accent = kAccents.find(sym);
    return accent != kAccents.end() ? QString(QChar(accent->second)) : QString();
}

QString CharacterOf(xcb_keysym_t sym)
{
    const std::uint32_t c = xkb_keysym_to_utf32(sym);
    if (c == 0)
        return DeadKeyLegend(sym);
    const char32_t text[] = {c};
    const QString character = QString::fromUcs4(text, 1);
    return character.front().isPrint() && !character.front().isSpace() ? character : QString();
}

} // namespace

KeyLegends DesktopKeyLegends()
{
    // Only an X desktop's layout is read, through Qt's own connection to it.
    // Off screen (tests, a headless run) there is no desktop whose layout
    // counts; on Wayland a connection of our own would wake an on-demand
    // XWayland (GNOME) to read a copy of the layout that need not be the
    // compositor's, so the keys keep their US legends there.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* const c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr || xcb_connection_has_error(c) != 0)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr),
        &std::free);
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    return KeyLegends::FromLayout([&](int evdevCode) {
        // The first keysym of a keycode is the first group without modifiers.
        const int index = (evdevCode + kXKeycodeOffset - first) * perKey;
        return index >= 0 && index < length ? CharacterOf(syms[index]) : QString();
    });
}

} // namespace halcyrix
