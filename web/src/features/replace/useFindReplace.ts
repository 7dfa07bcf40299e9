// The dialog's state: the gathered index, the hits of the deferred find text, exclusions and the undo record.
import { useCallback, useDeferredValue, useEffect, useMemo, useState } from "react";
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { useTabs } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { gather, scopeKey, type Scope } from "./gather";
import { findHits, indexTargets, targetKey, type Hit, type IndexedTarget } from "./hits";
import { buildPattern } from "./pattern";
import { blockedKeys, replacements, writeChanges, type Written } from "./writing";

interface UndoRecord {
  before: Written[];
  after: Map<string, string>;
}

export function useFindReplace(initialScope: Scope) {
  const [scope, setScope] = useState(initialScope);
  const [find, setFind] = useState("");
  const [replace, setReplace] = useState("");
  const [matchCase, setMatchCase] = useState(false);
  const [regex, setRegex] = useState(false);
  const [index, setIndex] = useState<IndexedTarget[] | null>(null);
  const [excluded, setExcluded] = useState<{ signature: string; ids: Set<string> }>({ signature: "", ids: new Set() });
  const [undo, setUndo] = useState<UndoRecord | null>(null);
  const [result, setResult] = useState("");
  const [busy, setBusy] = useState(false);

  const regather = useCallback(async () => {
    setIndex(null);
    try {
      setIndex(indexTargets(await gather(scope)));
    } catch (error) {
      useUi.getState().toast(translate("Cannot search: {error}", { error: errorText(error) }), "error");
      setIndex([]);
    }
  }, [scope]);
  useEffect(() => void regather(), [regather]);

  const deferredFind = useDeferredValue(find);
  const deferredReplace = useDeferredValue(replace);
  const pattern = useMemo(() => buildPattern(deferredFind, { matchCase, regex }), [deferredFind, matchCase, regex]);
  const groups = useMemo(() => (index && pattern?.ok ? findHits(index, pattern, deferredReplace) : []), [index, pattern, deferredReplace]);
  const tabs = useTabs((state) => state.tabs);
  const blocked = useMemo(() => blockedKeys(groups, tabs), [groups, tabs]);
  const signature = [scopeKey(scope), matchCase, regex, deferredFind].join("\n");
  const exclusions = excluded.signature === signature ? excluded.ids : new Set<string>();
  const isSelected = (hit: Hit) => !exclusions.has(hit.id);
  const selectedCount = groups.reduce((sum, group) => sum + (blocked.has(group.key) ? 0 : group.hits.filter(isSelected).length), 0);
  const setExclusions = (ids: Set<string>) => setExcluded({ signature, ids });

  const run = async (task: () => Promise<void>, failure: string) => {
    setBusy(true);
    try {
      await task();
    } catch (error) {
      useUi.getState().toast(translate(failure, { error: errorText(error) }), "error");
    } finally {
      setBusy(false);
    }
  };

  const doReplace = () =>
    run(async () => {
      const { written, matches } = replacements(groups, isSelected, blocked);
      if (written.length === 0) return;
      await writeChanges(written);
      setUndo({ before: written.map((entry) => ({ target: entry.target, doc: entry.target.doc })), after: new Map(written.map((entry) => [targetKey(entry.target), JSON.stringify(entry.doc)])) });
      setResult(`${translate("Replaced {count} match|Replaced {count} matches", { count: matches })} ${translate("in {count} place|in {count} places", { count: written.length })}`);
      await regather();
    }, "Cannot replace: {error}");

  const doUndo = () =>
    run(async () => {
      if (!undo) return;
      const current = new Map(indexTargets(await gather(scope)).map((entry) => [entry.key, JSON.stringify(entry.target.doc)]));
      const restore = undo.before.filter((entry) => current.get(targetKey(entry.target)) === undo.after.get(targetKey(entry.target)));
      if (restore.length > 0) await writeChanges(restore);
      const kept = undo.before.length - restore.length;
      setUndo(null);
      setResult(kept > 0 ? translate("Undone, except {count} place changed since.|Undone, except {count} places changed since.", { count: kept }) : translate("The replacement is undone."));
      await regather();
    }, "Cannot undo: {error}");

  return {
    scope, setScope: (next: Scope) => { setScope(next); setResult(""); },
    find, setFind, replace, setReplace, matchCase, setMatchCase, regex, setRegex,
    gathering: index === null, pattern, groups, blocked, exclusions, setExclusions, isSelected, selectedCount,
    result, canUndo: undo !== null, busy, doReplace, doUndo,
  };
}
