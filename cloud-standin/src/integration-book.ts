// The stand-in's integration connections and what its next authorisation address looks like.

export interface IntegrationBook {
  /** Toolkit id → its connection. */
  connections: Map<string, { id: string; connected_at: string }>;
  credentialsInNextUrl: boolean;
  /** Set by a test: the next connect answers this address as it is. */
  nextAuthUrl: string | null;
  nextId: number;
}

export const emptyIntegrationBook = (): IntegrationBook => ({
  connections: new Map(),
  credentialsInNextUrl: false,
  nextAuthUrl: null,
  nextId: 1,
});
