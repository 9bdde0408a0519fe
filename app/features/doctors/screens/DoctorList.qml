import Tovira.Doctors
import Tovira.Theme

// The doctors page's list, which hands the page's view, typed, to its header and cards.
RefreshableListView {
    property DoctorsView pageView
}
