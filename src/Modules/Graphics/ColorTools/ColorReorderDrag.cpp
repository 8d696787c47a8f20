#include "Modules/Graphics/ColorTools/ColorReorderDrag.h"

#include "Modules/Graphics/ColorTools/PaletteModel.h"

QString ColorReorderDrag::start(qsizetype index)
{
    m_dragging = index;
    return QStringLiteral("color:") + QString::number(index);
}

void ColorReorderDrag::entered(qsizetype target)
{
    if (m_dragging && *m_dragging != target)
        m_dropTarget = target;
}

void ColorReorderDrag::exited(qsizetype target)
{
    if (m_dropTarget == target)
        m_dropTarget.reset();
}

bool ColorReorderDrag::perform(qsizetype target, PaletteStorage &storage, const QUuid &paletteId)
{
    const std::optional<qsizetype> dragging = m_dragging;
    ended();
    if (!dragging || *dragging == target)
        return false;
    storage.moveColor(*dragging, target, paletteId);
    return true;
}

void ColorReorderDrag::ended()
{
    m_dragging.reset();
    m_dropTarget.reset();
}
