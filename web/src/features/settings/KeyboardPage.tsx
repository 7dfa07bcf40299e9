// Settings: the shortcut list.
import { t } from "../../i18n";
import { shortcutList } from "../../ui/shortcuts";

export function KeyboardPage() {
  return (
    <>
      <h3>{t("Keyboard")}</h3>
      <table className="shortcut-list">
        <tbody>
          {shortcutList().map((row) => (
            <tr key={row.label}>
              <td>
                {row.keys.map((key) => (
                  <kbd key={key}>{key}</kbd>
                ))}
              </td>
              <td>{row.label}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="muted">{t("Shortcuts work in any keyboard layout.")}</p>
    </>
  );
}
