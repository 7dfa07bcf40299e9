// The documents live beside the contract (core/documents.ts), below the stores that keep them in tabs.
export * from "../core/documents";
