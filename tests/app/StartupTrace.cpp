// Loaded into the real program (LD_PRELOAD) by the start-up order test: it stands
// between the program and Qt at the few calls that show the order of start and end,
// writes a line for each on standard error, and passes each call on unchanged.
//
//   trace: application fpu=0x133f   the application object is made (x87 word then)
//   trace: named frmGL              a window takes its component name as it is made
//   trace: unbound                  no GL context is current any more
//   trace: GL area deleted          the GL surface (and with it its context) goes
//   trace: deleted Form1            a named window is destroyed
//
// Once the GL surface is going, its own unbinding is Qt's and is not written.

#include <QObject>
#include <QOpenGLContext>
#include <QString>

#include <dlfcn.h>

#include <cstdio>

namespace {

template <class Function> Function Real(const char* symbol) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

bool Traced(const QString& name) {
    return name == QLatin1String("frmGL") || name == QLatin1String("Form1");
}

bool glAreaGoing = false;

unsigned short X87ControlWord() {
    unsigned short word = 0;
#if defined(__i386__) || defined(__x86_64__)
    asm volatile("fnstcw %0" : "=m"(word));
#endif
    return word;
}

} // namespace

// QApplication::QApplication(int&, char**, int)
extern "C" void _ZN12QApplicationC2ERiPPci(void* self, int& argc, char** argv, int flags) {
    std::fprintf(stderr, "trace: application fpu=%#x\n", X87ControlWord() & ~0x40u);
    Real<void (*)(void*, int&, char**, int)>("_ZN12QApplicationC2ERiPPci")(self, argc, argv, flags);
}

// QObject::setObjectName(const QString&), which calls this, and (QAnyStringView)
extern "C" void _ZN7QObject15doSetObjectNameERK7QString(QObject* self, const QString& name) {
    if (Traced(name)) std::fprintf(stderr, "trace: named %s\n", qPrintable(name));
    Real<void (*)(QObject*, const QString&)>("_ZN7QObject15doSetObjectNameERK7QString")(self, name);
}
extern "C" void _ZN7QObject13setObjectNameE14QAnyStringView(QObject* self, QAnyStringView name) {
    if (Traced(name.toString()))
        std::fprintf(stderr, "trace: named %s\n", qPrintable(name.toString()));
    Real<void (*)(QObject*, QAnyStringView)>("_ZN7QObject13setObjectNameE14QAnyStringView")(self,
                                                                                            name);
}

// QOpenGLContext::doneCurrent(), which leaves no context current on the thread
extern "C" void _ZN14QOpenGLContext11doneCurrentEv(QOpenGLContext* self) {
    if (!glAreaGoing) std::fprintf(stderr, "trace: unbound\n");
    Real<void (*)(QOpenGLContext*)>("_ZN14QOpenGLContext11doneCurrentEv")(self);
}

// The GL surface's destructor, as a widget or as a window: one of the two is in use.
extern "C" void _ZN13QOpenGLWidgetD2Ev(void* self) {
    std::fprintf(stderr, "trace: GL area deleted\n");
    glAreaGoing = true;
    Real<void (*)(void*)>("_ZN13QOpenGLWidgetD2Ev")(self);
}
extern "C" void _ZN13QOpenGLWindowD2Ev(void* self) {
    std::fprintf(stderr, "trace: GL area deleted\n");
    glAreaGoing = true;
    Real<void (*)(void*)>("_ZN13QOpenGLWindowD2Ev")(self);
}

// QObject::~QObject(), which every object's destruction ends in
extern "C" void _ZN7QObjectD2Ev(QObject* self) {
    if (Traced(self->objectName()))
        std::fprintf(stderr, "trace: deleted %s\n", qPrintable(self->objectName()));
    Real<void (*)(QObject*)>("_ZN7QObjectD2Ev")(self);
}
