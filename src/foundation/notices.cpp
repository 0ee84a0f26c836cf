/*
 * Relays short texts and the snackbar's height between C++ and QML through one shared object.
 */
#include "foundation/notices.h"

#include <QJSEngine>

Notices *Notices::instance()
{
    static Notices *notices = new Notices;
    return notices;
}

Notices *Notices::create(QQmlEngine *, QJSEngine *)
{
    Notices *notices = instance();
    // Without this the QML engine could take ownership and delete the shared object.
    QJSEngine::setObjectOwnership(notices, QJSEngine::CppOwnership);
    return notices;
}

void Notices::show(const QString &text)
{
    if (!text.isEmpty())
        emit shown(text);
}

void Notices::setShownHeight(qreal height)
{
    height = qMax<qreal>(0, height);
    // Shifted by 1 because qFuzzyCompare is unreliable when a value is 0.
    if (qFuzzyCompare(height + 1, m_shownHeight + 1))
        return;
    m_shownHeight = height;
    emit shownHeightChanged();
}
