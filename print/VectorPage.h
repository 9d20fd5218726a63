// SPDX-License-Identifier: MIT
#pragma once

#include <QPaintDevice>

class QPagedPaintDevice;

namespace holvane {

// QWidget::render() on a painter that paints a printer draws the widget into a bitmap first. To
// put a window's controls on a report as vectors instead (text as real, searchable text, lines
// and outlines as paths), the painter paints this device: it hands out the target's own paint
// engine (a QPdfWriter's or a QPrinter's), so every stroke still goes into the target, and
// reports the target's page but the screen's logical resolution, so that fonts keep the size
// they have on screen relative to the controls. The Print command and the reports draw the
// window through it.
class VectorPage final : public QPaintDevice
{
public:
    VectorPage(QPagedPaintDevice &target, int logicalDpiX, int logicalDpiY);
    ~VectorPage() override = default;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QPagedPaintDevice &m_target;
    int m_dpiX;
    int m_dpiY;
};

} // namespace holvane
