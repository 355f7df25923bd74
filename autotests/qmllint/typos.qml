import QtQuick 2.15
import org.corvanta 1.0
import org.fenndorival 1.0

Item {
    id: root
    property DirModel files: DirModel {
        sortFeild: DirModel.Name
    }
    property SmartFilterModel filtered: SmartFilterModel {
        sourceModel: root.files
    }
    property int rows: files.countt
    property bool ready: files.status === DirModel.Readyy
    property color colour: IconColorizer.dominantColor("folder")
}
