import Tovira.Appointments
import Tovira.Theme

// The appointment list, holding the page's view and dialog form for its cards: a delegate sees
// no ids outside itself.
RefreshableListView {
    property AppointmentsView pageView
    property AppointmentDialogForm dialogForm
}
