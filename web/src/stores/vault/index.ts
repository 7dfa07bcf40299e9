// The vault of this computer's secrets, and the rules that keep secrets off screens and out of copies.
export { useVault, vaultKey, type VaultState } from "./store";
export { readVault, vaultText, type Secrets } from "./document";
export { serveVault, vaultOperation, type VaultAnswer, type VaultOperation } from "./bridge";
export {
  hiddenValue,
  hideSecrets,
  isSecretHeader,
  isSecretName,
  isSensitiveHeader,
  maskedPreview,
  secretValues,
  secretsIn,
  type SecretScope,
  type SecretValue,
} from "./secrets";
