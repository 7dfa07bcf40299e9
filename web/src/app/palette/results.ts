// What the palette lists for a text: recent and open requests, matching requests, then commands.
import { matchQuery, prepareText, queryWords, type Field } from "./fuzzy";

export interface PaletteRequest {
  id: string;
  name: string;
  method: string;
  url: string;
  place: string;
}

export interface PaletteCommand {
  title: string;
  hint?: string;
  run: () => void;
}

export type Entry = ({ kind: "request"; request: PaletteRequest } | { kind: "command"; command: PaletteCommand }) & { positions: number[] };

// Group titles are text keys, shown through `t`.
export interface Group {
  title: "Recent and open" | "Requests" | "Commands" | null;
  entries: Entry[];
}

function best<T>(items: T[], score: (item: T) => { score: number; positions: number[] } | null, limit: number) {
  return items
    .map((item) => ({ item, match: score(item) }))
    .filter((scored): scored is { item: T; match: { score: number; positions: number[] } } => scored.match !== null)
    .sort((a, b) => b.match.score - a.match.score)
    .slice(0, limit);
}

const requestEntry = (request: PaletteRequest, positions: number[] = []): Entry => ({ kind: "request", request, positions });
const commandEntry = (command: PaletteCommand, positions: number[] = []): Entry => ({ kind: "command", command, positions });

const requestFields = (request: PaletteRequest): Field[] => [
  { text: request.name, weight: 1.6 },
  { text: request.url, weight: 1 },
  { text: request.place, weight: 0.7 },
  { text: request.method, weight: 0.5 },
];

function recentAndOpen(requests: PaletteRequest[], openIds: string[]): Group[] {
  const byId = new Map(requests.map((request) => [request.id, request]));
  const open = openIds.map((id) => byId.get(id)).filter((request): request is PaletteRequest => request !== undefined);
  const rest = requests.filter((request) => !openIds.includes(request.id));
  return [{ title: "Recent and open", entries: [...new Set([...open, ...rest])].slice(0, 30).map((request) => requestEntry(request)) }];
}

function commandsOnly(text: string, commands: PaletteCommand[]): Group[] {
  const query = text.slice(1).trim();
  if (query === "") return [{ title: null, entries: commands.map((command) => commandEntry(command)) }];
  return [{ title: null, entries: best(commands, (command) => matchQuery(query, [{ text: command.title, weight: 1 }]), 50).map(({ item, match }) => commandEntry(item, match.positions)) }];
}

export function paletteResults(text: string, requests: PaletteRequest[], openIds: string[], commands: PaletteCommand[]): Group[] {
  return paletteSearch(requests)(text, openIds, commands);
}

// The palette's search over one workspace: the requests' fields are prepared once, and
// a text that extends the previous one is only looked for among what that one found
// (a longer word, or one more word, matches no item the shorter query did not).
export function paletteSearch(requests: PaletteRequest[]): (text: string, openIds: string[], commands: PaletteCommand[]) => Group[] {
  const prepared = requests.map((request) => ({ request, fields: requestFields(request).map((field) => ({ ...field, text: prepareText(field.text as string) })) }));
  let last: { text: string; found: typeof prepared } | null = null;
  return (text, openIds, commands) => {
    if (text.trim() === "") return recentAndOpen(requests, openIds);
    if (text.startsWith(">")) return commandsOnly(text, commands);
    const words = queryWords(text);
    const candidates = last && text.startsWith(last.text) ? last.found : prepared;
    const scored = candidates.flatMap((entry) => {
      const match = matchQuery(words, entry.fields);
      return match ? [{ entry, match }] : [];
    });
    last = { text, found: scored.map(({ entry }) => entry) };
    const top = scored.sort((a, b) => b.match.score - a.match.score).slice(0, 60);
    const commandsFound = best(commands, (command) => matchQuery(words, [{ text: command.title, weight: 1 }]), 4);
    const groups: Group[] = [];
    if (top.length > 0) groups.push({ title: "Requests", entries: top.map(({ entry, match }) => requestEntry(entry.request, match.positions)) });
    if (commandsFound.length > 0) groups.push({ title: "Commands", entries: commandsFound.map(({ item, match }) => commandEntry(item, match.positions)) });
    return groups;
  };
}
