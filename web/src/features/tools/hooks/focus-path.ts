// What the tools view tells the cloud the user is doing.

export type ToolEditor = 'none' | 'script' | 'webhook' | 'http';

export function toolsFocusPath(editor: ToolEditor, item: { readonly name?: string | null } | null): string {
  const place =
    editor === 'script'
      ? 'editing a custom script'
      : editor === 'webhook'
        ? 'creating a webhook tool'
        : editor === 'http'
          ? 'creating an HTTP request tool'
          : item !== null
            ? `editing tool: ${item.name || 'unnamed'}`
            : 'browsing tools & automations';
  return `Tools — ${place}`;
}
