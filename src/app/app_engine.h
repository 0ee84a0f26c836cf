#pragma once

class QQmlEngine;

// Lets an engine find the app's QML module ("import Murvo"), which is compiled into the
// binary under qrc:/Murvo. The app, the view tests and the benchmarks all go through here.
void configureEngine(QQmlEngine &engine);
