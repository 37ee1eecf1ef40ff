#include "app/DevIzevApp.h"

wxIMPLEMENT_APP(DevIzevApp);
