// The request document a pasted command becomes.
import type { KeyValue } from "../core/contract";
import { defaultBody, type Body } from "../requests/document";
import { pathVariableNames } from "../requests/urlParts";

export const bodyOf = (change: Partial<Body>): Body => ({ ...defaultBody(), ...change });

export const pathVariables = (url: string): KeyValue[] => pathVariableNames(url).map((key) => ({ key, value: "", enabled: true }));
