// SPDX-License-Identifier: MIT
#include "print/VectorPage.h"

#include <QPagedPaintDevice>

namespace holvane {

// Lets a painter draw with the target's engine while this device answers its questions about size
// and resolution. The answers come from the target, except the two logical resolutions, which are
// fixed at construction. The target is held by reference, so it must outlive this object.
VectorPage::VectorPage(QPagedPaintDevice &target, int logicalDpiX, int logicalDpiY)
    : m_target(target)
    , m_dpiX(logicalDpiX)
    , m_dpiY(logicalDpiY)
{}

QPaintEngine *VectorPage::paintEngine() const
{
    // Public through the base class, protected in QPdfWriter.
    return static_cast<const QPaintDevice &>(m_target).paintEngine();
}

int VectorPage::metric(PaintDeviceMetric metric) const
{
    const QPaintDevice &t = m_target;
    switch (metric) {
    case PdmWidth:
        return t.width();
    case PdmHeight:
        return t.height();
    case PdmWidthMM:
        return t.widthMM();
    case PdmHeightMM:
        return t.heightMM();
    case PdmNumColors:
        return t.colorCount();
    case PdmDepth:
        return t.depth();
    case PdmDpiX:
        return m_dpiX;
    case PdmDpiY:
        return m_dpiY;
    case PdmPhysicalDpiX:
        return t.physicalDpiX();
    case PdmPhysicalDpiY:
        return t.physicalDpiY();
    case PdmDevicePixelRatio:
        return t.devicePixelRatio();
    // The metric is an int, so a fractional ratio travels as fixed point: with Qt's scale of
    // 65536, 1.5 becomes 98304.
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(t.devicePixelRatioF() * QPaintDevice::devicePixelRatioFScale());
    }
    // A metric without a case above gets the base class's answer, not the target's.
    return QPaintDevice::metric(metric);
}

} // namespace holvane
