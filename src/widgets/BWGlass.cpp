/*
 * On Windows, looks up four dwmapi functions at run time and wraps them for Qt widgets. Each
 * wrapper goes through resolveDwmFunctions() first and falls back to false or the palette colour
 * when its function is absent. A widget whose call succeeds is registered with WindowNotifier. The
 * branch for other systems gives the same answers as a Windows without the library.
 */
#include "BWGlass.h"

#include "Logging.h"
#include "WindowNotifier.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#ifdef Q_OS_WIN
#include <QLibrary>
#include <qt_windows.h>

namespace {
// The layouts dwmapi expects; declared here so that nothing links the library.
struct GlassMargins
{
    // Order matters, as extendGlassFrame() fills the struct by position: left, right, top, bottom.
    int left;
    int right;
    int top;
    int bottom;
};
struct GlassBlurBehind
{
    DWORD flags;
    BOOL enable;
    HRGN region;
    BOOL transitionOnMaximized;
};
const DWORD blurBehindEnable = 0x00000001;

using IsCompositionEnabled = HRESULT(WINAPI *)(BOOL *);
using ExtendFrameIntoClientArea = HRESULT(WINAPI *)(HWND, const GlassMargins *);
using EnableBlurBehindWindow = HRESULT(WINAPI *)(HWND, const GlassBlurBehind *);
using GetColorizationColor = HRESULT(WINAPI *)(DWORD *, BOOL *);

// Kept for the life of the program once found.
IsCompositionEnabled dwmIsCompositionEnabled = nullptr;
ExtendFrameIntoClientArea dwmExtendFrameIntoClientArea = nullptr;
EnableBlurBehindWindow dwmEnableBlurBehindWindow = nullptr;
GetColorizationColor dwmGetColorizationColor = nullptr;
} // namespace

bool resolveDwmFunctions()
{
    // This pointer doubles as the mark of a finished lookup. While it is null, each call tries
    // again.
    if (dwmIsCompositionEnabled)
        return true;
    // Going out of scope does not unload the library, so the stored pointers stay valid.
    QLibrary dwmapi(QStringLiteral("dwmapi"));
    dwmIsCompositionEnabled = reinterpret_cast<IsCompositionEnabled>(dwmapi.resolve("DwmIsCompositionEnabled"));
    dwmExtendFrameIntoClientArea =
        reinterpret_cast<ExtendFrameIntoClientArea>(dwmapi.resolve("DwmExtendFrameIntoClientArea"));
    dwmEnableBlurBehindWindow = reinterpret_cast<EnableBlurBehindWindow>(dwmapi.resolve("DwmEnableBlurBehindWindow"));
    dwmGetColorizationColor = reinterpret_cast<GetColorizationColor>(dwmapi.resolve("DwmGetColorizationColor"));
    if (!dwmIsCompositionEnabled)
        qCDebug(lcWidgets) << "dwmapi not available:" << dwmapi.errorString();
    return dwmIsCompositionEnabled != nullptr;
}

bool compositionEnabled()
{
    if (!resolveDwmFunctions())
        return false;
    BOOL enabled = FALSE;
    return SUCCEEDED(dwmIsCompositionEnabled(&enabled)) && enabled;
}

bool extendGlassFrame(QWidget *widget, int left, int right, int top, int bottom)
{
    // resolveDwmFunctions() vouches for dwmIsCompositionEnabled alone, so the function used here
    // needs its own null check.
    if (!widget || !resolveDwmFunctions() || !dwmExtendFrameIntoClientArea)
        return false;
    const GlassMargins margins { left, right, top, bottom };
    const bool ok = SUCCEEDED(dwmExtendFrameIntoClientArea(reinterpret_cast<HWND>(widget->winId()), &margins));
    if (ok)
        WindowNotifier::instance()->addWidget(widget);
    // Set from the result, so a failed call also takes the translucency away.
    widget->setAttribute(Qt::WA_TranslucentBackground, ok);
    return ok;
}

bool enableGlassBlur(QWidget *widget, bool enable)
{
    if (!widget || !resolveDwmFunctions() || !dwmEnableBlurBehindWindow)
        return false;
    widget->setAttribute(Qt::WA_TranslucentBackground, enable);
    widget->setAttribute(Qt::WA_NoSystemBackground, enable);
    // The flag marks enable as the one field that counts; the null region and the last field just
    // fill the struct.
    const GlassBlurBehind blur { blurBehindEnable, enable ? TRUE : FALSE, nullptr, FALSE };
    const bool ok = SUCCEEDED(dwmEnableBlurBehindWindow(reinterpret_cast<HWND>(widget->winId()), &blur));
    if (ok)
        WindowNotifier::instance()->addWidget(widget);
    // Tells whether the call worked, so switching the blur off also answers true on success.
    return ok;
}

QColor glassColor()
{
    QColor colour = QApplication::palette().color(QPalette::Window);
    if (resolveDwmFunctions() && dwmGetColorizationColor) {
        DWORD argb = 0;
        BOOL opaqueBlend = FALSE;
        // The value is laid out as 0xAARRGGBB like QRgb; the alpha is forced to opaque, so
        // 0x80336699 becomes 0xff336699.
        if (SUCCEEDED(dwmGetColorizationColor(&argb, &opaqueBlend)))
            colour = QColor::fromRgb(QRgb(argb) | 0xff000000u);
    }
    return colour;
}

#else

bool resolveDwmFunctions()
{
    return false;
}

bool compositionEnabled()
{
    return false;
}

bool extendGlassFrame(QWidget *, int, int, int, int)
{
    return false;
}

bool enableGlassBlur(QWidget *, bool)
{
    return false;
}

QColor glassColor()
{
    return QApplication::palette().color(QPalette::Window);
}

#endif
