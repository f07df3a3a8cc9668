/*
 * Counts its own cursor overrides, so an End or Restore without a Begin leaves Qt's override stack
 * alone; nested Begins each need their own End.
 */
#include "platform/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int waitDepth = 0;
}

void BeginWaitCursor() {
    ++waitDepth;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void RestoreWaitCursor() {
    if (waitDepth > 0) {
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

void EndWaitCursor() {
    if (waitDepth > 0) {
        --waitDepth;
        QGuiApplication::restoreOverrideCursor();
    }
}
