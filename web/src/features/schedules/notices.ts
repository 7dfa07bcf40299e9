// What a scheduled run tells the user: only when a schedule starts failing or
// passes again; in the window while it has the focus, else as a system notification.
import { coreApi } from "../../core/current";
import { translate } from "../../i18n";
import { countsText, problemText, type RunSummary } from "../../runs";
import { useUi } from "../../stores/ui";
import { useSchedules, type Permission } from "./store";

export interface Notice {
  title: string;
  body: string;
  failed: boolean;
}

export function runNotice(name: string, summary: RunSummary, previous: RunSummary | null): Notice | null {
  if (summary.outcome === "failed" && previous?.outcome !== "failed") {
    const problem = summary.problem ? problemText(summary.problem) : "";
    return { title: translate("“{name}” failed", { name }), body: [problem, countsText(summary)].filter(Boolean).join("\n"), failed: true };
  }
  if (summary.outcome === "passed" && previous?.outcome === "failed") return { title: translate("“{name}” passes again", { name }), body: countsText(summary), failed: false };
  return null;
}

const shortForm = (notice: Notice) => `${notice.title} — ${notice.body.split("\n")[0]}`;

const readPermission = (answer: Promise<string>): Promise<Permission> =>
  answer.then((state) => (state === "allowed" || state === "denied" ? state : "unavailable")).catch(() => "unavailable");

export async function refreshPermission(): Promise<Permission> {
  const permission = await readPermission(coreApi().notifyPermission());
  useSchedules.getState().set({ permission });
  return permission;
}

export async function askPermission(): Promise<void> {
  useSchedules.getState().set({ permission: await readPermission(coreApi().notifyAsk()) });
}

export async function showNotice(scheduleId: string, notice: Notice): Promise<void> {
  const ui = useUi.getState();
  const inWindow = () => (notice.failed ? ui.toast(shortForm(notice), "error", 10_000) : ui.toast(shortForm(notice), "success"));
  if (document.hasFocus()) return inWindow();
  try {
    await coreApi().notify(`schedule-${scheduleId}`, notice.title, notice.body);
  } catch {
    inWindow();
    void askPermission();
  }
}
