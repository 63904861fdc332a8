#pragma once

#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DataSet.h"
#include "ui/framework/NavigatorBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Runs fn on the next modal dialog of class D as soon as it is up. A dialog that fn leaves open is a failure
// unless keepOpen says otherwise; it is hidden then, so that the modal loop ends and the test goes on.
template <class D> void onDialog(std::function<void(D*)> fn, bool keepOpen = false, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QPointer<D> guard(d);
            fn(d);
            if (guard && guard->isVisible() && !keepOpen) {
                ADD_FAILURE() << "dialog " << d->metaObject()->className() << " stayed open";
                guard->hide();
            }
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog " << D::staticMetaObject.className() << " came up";
        }
    });
    timer->start();
}

// The widget (or data set) of w that carries the given objectName, the name the older program gave it.
template <class T> T* child(const QObject* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no " << name << " in " << w->objectName().toStdString();
    return found;
}

inline void press(NavigatorBar* bar, NavigatorButton button) {
    QPushButton* b = bar->button(button);
    ASSERT_TRUE(b && b->isEnabled()) << "navigator button " << int(button) << " is not enabled";
    QTest::mouseClick(b, Qt::LeftButton);
}

inline void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the text of an input the way a user does.
inline void retype(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// One column of a query, as text, in the order given.
inline QStringList column(TestApp& app, const QString& sql) {
    QStringList out;
    for (const Row& r : app.query(sql).rows)
        out << (r.value(0).isNull() ? QStringLiteral("<null>") : r.value(0).toString());
    return out;
}
