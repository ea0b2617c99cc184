#pragma once

#include <QString>

class QApplication;
class QImage;
class QWidget;

namespace TestEnvironment {
// Empties and recreates this test's own HOME, XDG folders and TMPDIR (or
// makes fresh ones when the test runs outside CTest), so that nothing a test
// does touches the real home folder.
void prepareBeforeApplication();
// Application names as the program sets them, US English locale, and the
// test's settings emptied.
void prepareApplication(QApplication &app);

// <build>/test-artifacts/<name>; the folder is made when missing.
QString artifactPath(const QString &name);
// Saves a picture for a person to look at; returns false when it could not.
bool saveArtifact(const QImage &image, const QString &name);
// Grabs a widget into an image (also saved as an artifact when a name is given).
QImage grab(QWidget *widget, const QString &artifactName = QString());

QString sourcePath(const QString &relative);

// A time-out for a test's own wait on the network, stretched by
// TESSALY_TEST_TIME_SCALE in builds whose code runs slower (sanitizers).
int scaledMs(int ms);

// DNS-SD tests: whether this test runs inside the private namespace of
// tests/support/dnssd-namespace.sh, with its own daemons.
bool inDnsSdNamespace();
// Empty when only loopback and the namespace's own pair of interfaces are
// up; else why announcing here could reach a real network.
QString realNetworkUp();
}
