// What the palette lists for a text: recent and open requests, matching requests, then commands.
import { matchQuery } from "./fuzzy";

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

export function paletteResults(text: string, requests: PaletteRequest[], openIds: string[], commands: PaletteCommand[]): Group[] {
  if (text.trim() === "") {
    const byId = new Map(requests.map((request) => [request.id, request]));
    const open = openIds.map((id) => byId.get(id)).filter((request): request is PaletteRequest => request !== undefined);
    const rest = requests.filter((request) => !openIds.includes(request.id));
    return [{ title: "Recent and open", entries: [...new Set([...open, ...rest])].slice(0, 30).map((request) => requestEntry(request)) }];
  }
  if (text.startsWith(">")) {
    const query = text.slice(1).trim();
    if (query === "") return [{ title: null, entries: commands.map((command) => commandEntry(command)) }];
    return [{ title: null, entries: best(commands, (command) => matchQuery(query, [{ text: command.title, weight: 1 }]), 50).map(({ item, match }) => commandEntry(item, match.positions)) }];
  }
  const fields = (request: PaletteRequest) => [
    { text: request.name, weight: 1.6 },
    { text: request.url, weight: 1 },
    { text: request.place, weight: 0.7 },
    { text: request.method, weight: 0.5 },
  ];
  const found = best(requests, (request) => matchQuery(text, fields(request)), 60);
  const commandsFound = best(commands, (command) => matchQuery(text, [{ text: command.title, weight: 1 }]), 4);
  const groups: Group[] = [];
  if (found.length > 0) groups.push({ title: "Requests", entries: found.map(({ item, match }) => requestEntry(item, match.positions)) });
  if (commandsFound.length > 0) groups.push({ title: "Commands", entries: commandsFound.map(({ item, match }) => commandEntry(item, match.positions)) });
  return groups;
}
