// The Postman account steps: connect with the key, pick, download and import.
import { coreApi } from "../../../core/current";
import { errorText } from "../../../core/errors";
import { t } from "../../../i18n";
import { discardWaiting, takeAnswer } from "../actions";
import { useImport } from "../store";
import { firstSelection, selectedPicks, workspacePicks } from "./picks";
import { initialAccount, usePostmanAccount } from "./store";

export const accountPicks = () => {
  const account = usePostmanAccount.getState().account;
  return account ? workspacePicks(account, t("Globals")) : [];
};

export function openAccount(): void {
  usePostmanAccount.setState(initialAccount());
  useImport.setState({ step: { kind: "account" } });
}

// Forgets the key and everything the account steps showed.
export function closeAccount(): void {
  usePostmanAccount.setState(initialAccount());
}

export function backToChoose(): void {
  closeAccount();
  useImport.setState({ step: { kind: "choose" } });
}

export const changeKey = () => usePostmanAccount.setState({ phase: "key", account: null, selected: [], error: null });

export async function connect(): Promise<void> {
  const { key, connecting } = usePostmanAccount.getState();
  if (connecting || key.trim() === "") return;
  usePostmanAccount.setState({ connecting: true, error: null });
  try {
    const account = await coreApi().postmanAccount(key);
    usePostmanAccount.setState({ account, phase: "pick", connecting: false });
    usePostmanAccount.setState({ selected: firstSelection(accountPicks()) });
  } catch (error) {
    usePostmanAccount.setState({ connecting: false, error: errorText(error) });
  }
}

export async function importSelected(): Promise<void> {
  const { key, selected, busy } = usePostmanAccount.getState();
  const picks = selectedPicks(accountPicks(), selected);
  if (busy || picks.length === 0) return;
  discardWaiting();
  usePostmanAccount.setState({ busy: true, phase: "download", progress: null, cancelled: false, error: null });
  try {
    const answer = await coreApi().postmanImport(key, picks, (progress) => usePostmanAccount.setState({ progress }));
    usePostmanAccount.setState({ key: "", busy: false, phase: "pick", progress: null });
    await takeAnswer(answer);
  } catch (error) {
    const cancelled = usePostmanAccount.getState().cancelled;
    usePostmanAccount.setState({ busy: false, phase: "pick", progress: null, error: cancelled ? null : errorText(error) });
  }
}

export function cancelDownload(): void {
  usePostmanAccount.setState({ cancelled: true });
  void coreApi().postmanImportCancel().catch(() => {});
}
