/*
 * Turns the outcome of a port check or a failed transfer into text for the user. PortProblemText
 * gives the short reason and PortAdviceText the longer remedy, both by switching on the same
 * problem value. PortFailureText serves transfers: it branches on whether the port opened, and for
 * one that did not, OpenFailureText translates the error code back into a PortCheck so that the
 * advice wording is shared. The functions keep no state.
 */
#include "dialogs/port_texts.h"

#include "common/message_box.h"
#include "i18n/language.h"

namespace tavrik::gui {
namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// ModemManager probes new modems and brltty claims some USB serial chips; both keep the
// port open, and the cure is the same for both.
bool GrabsNewPorts(const std::string& holder) {
    return holder == "ModemManager" || holder == "brltty";
}

// Expects a holder that is not empty, since the name goes straight into the sentence.
// PortAdviceText tests for that first, and NoAnswerText calls only for the two names GrabsNewPorts
// knows.
QString HolderAdvice(const std::string& holder) {
    QString text =
        Text("IDS_PORTOPEN_INUSE_BY", "The port is open in the program %1. Close it and try again.")
            .arg(FromStd(holder));
    if (GrabsNewPorts(holder)) {
        text += QLatin1Char('\n') +
                Text("IDS_PORTOPEN_GRABBER",
                     "ModemManager and brltty take new serial ports for themselves: tell them to "
                     "leave the programming cable alone (the udev rule in the documentation does "
                     "that) or stop them.");
    }
    return text;
}

}  // namespace

QString PortProblemText(const PortCheck& check) {
    switch (check.problem) {
        case PortCheck::Problem::None:
            return {};
        case PortCheck::Problem::NoSuchDevice:
            return Text("IDS_PORT_NOTPRESENT", "not present");
        case PortCheck::Problem::NotATerminal:
            return Text("IDS_PORT_NOTSERIAL", "not a serial port");
        case PortCheck::Problem::PermissionDenied:
            // An unknown group leaves nothing to suggest, and joining root is not offered as a
            // remedy. A device of group dialout gives "permission denied: join group dialout".
            if (check.group.empty() || check.group == "root") {
                return Text("IDS_PORT_NOACCESS", "permission denied");
            }
            return Text("IDS_PORT_NOACCESS_GROUP", "permission denied: join group %1")
                .arg(FromStd(check.group));
        case PortCheck::Problem::Busy:
            return Text("IDS_PORT_INUSE_BY", "open in %1").arg(FromStd(check.holder));
    }
    // The switch has no default branch, so a value outside the enumerators ends here with an empty
    // text.
    return {};
}

QString PortAdviceText(const PortCheck& check) {
    switch (check.problem) {
        case PortCheck::Problem::None:
            return {};
        case PortCheck::Problem::NoSuchDevice:
            return Text("IDS_PORTOPEN_NODEVICE",
                        "There is no such device. Check that the cable is plugged in, then "
                        "choose its port in the communication port dialog.");
        case PortCheck::Problem::PermissionDenied:
            if (check.group.empty() || check.group == "root") {
                return Text("IDS_PORTOPEN_NOACCESS",
                            "Permission denied: your user may not read and write this device.");
            }
            // The marker %1 stands twice in this text. QString::arg replaces every occurrence of
            // the lowest marker, so one call fills in both the sentence and the command.
            return Text("IDS_PORTOPEN_NOACCESS_GROUP",
                        "Permission denied. Add your user to the group %1 (for example with: "
                        "sudo adduser $USER %1), then log out and in again.")
                .arg(FromStd(check.group));
        case PortCheck::Problem::Busy:
            // The holder can be unknown even though the port is busy; the general sentence then
            // takes the place of one with a gap for the name.
            return check.holder.empty() ? Text("IDS_PORTOPEN_INUSE",
                                               "The port is in use by another program. Close "
                                               "it and try again.")
                                        : HolderAdvice(check.holder);
        case PortCheck::Problem::NotATerminal:
            return Text("IDS_PORTOPEN_NOTSERIAL",
                        "This is not a serial port. Choose the port of the cable.");
    }
    return {};
}

namespace {

// Group and holder are copied over because PortAdviceText chooses its wording by them: Permission
// with group dialout gives the advice about joining that group, InUse with an empty holder the
// general one.
QString OpenFailureText(const PortDiagnosis& d) {
    PortCheck check;
    check.group = d.group;
    check.holder = d.holder;
    switch (d.openError.code) {
        case ErrorCode::NotFound:
            check.problem = PortCheck::Problem::NoSuchDevice;
            break;
        case ErrorCode::Permission:
            check.problem = PortCheck::Problem::PermissionDenied;
            break;
        case ErrorCode::InUse:
            check.problem = PortCheck::Problem::Busy;
            break;
        case ErrorCode::Invalid:
            // An unsupported speed is Invalid too, but the transfers use one that works.
            check.problem = PortCheck::Problem::NotATerminal;
            break;
        // Other codes leave the problem as PortCheck initialises it. While that is None, the
        // system's own error text is shown instead of advice.
        default:
            break;
    }
    const QString advice = check.problem != PortCheck::Problem::None
                               ? PortAdviceText(check)
                               : Text("IDS_PORTOPEN_OTHER", "The system reports: %1")
                                     .arg(FromStd(ErrorText(d.openError)));
    // The number fills %1 and then the device %2, as in "The port COM3 (/dev/ttyUSB0) cannot be
    // opened."
    return Text("IDS_ERROR_PORTOPEN", "The port COM%1 (%2) cannot be opened.")
               .arg(d.portNumber)
               .arg(FromStd(d.device)) +
           QStringLiteral("\n\n") + advice;
}

QString NoAnswerText(const PortDiagnosis& d) {
    QString text = Text("IDS_ERROR_PORTCONN") + QStringLiteral("\n\n") +
                   Text("IDS_ERROR_NOANSWER", "No radio answered on COM%1 (%2).")
                       .arg(d.portNumber)
                       .arg(FromStd(d.device));
    // A modem manager that sits on the port eats the radio's answers.
    if (GrabsNewPorts(d.holder)) {
        // The port did open here, so a holder alone proves nothing; only the two programs known to
        // take new ports add their advice to the message.
        text += QLatin1Char('\n') + HolderAdvice(d.holder);
    }
    return text;
}

}  // namespace

QString PortFailureText(const PortDiagnosis& diagnosis) {
    return diagnosis.opened ? NoAnswerText(diagnosis) : OpenFailureText(diagnosis);
}

}  // namespace tavrik::gui
