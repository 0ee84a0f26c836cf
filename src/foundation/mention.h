#pragma once

#include <QStringView>

// Whether a message body names the user: "@" and the username, in any case, standing as a word
// of its own: at the start or after a character that is not a letter, digit or underscore, and
// followed by the end or such a character. So for "demo", "@demo, ci sei?" counts and
// "mario@demo.it" or "@demonio" do not. An empty username is nobody's.
bool mentions(QStringView body, QStringView username);
