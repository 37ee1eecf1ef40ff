// Placeholder entry until the main frame exists: starts the toolkit and ends at once.
#include <wx/app.h>

class DevIzevApp : public wxApp {
public:
    bool OnInit() override { return false; }
};

wxIMPLEMENT_APP(DevIzevApp);
