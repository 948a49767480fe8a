// One chat engine per window, for every chat view under the provider.
import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';
import type { ChatEngine } from './chat-engine';
import { createPageChatEngine } from './page-engine';

const EngineContext = createContext<ChatEngine | null>(null);

export function ChatEngineProvider({
  children,
  create = createPageChatEngine,
}: {
  readonly children: ReactNode;
  readonly create?: () => ChatEngine;
}) {
  const [engine] = useState(create);
  useEffect(() => {
    void engine.start();
    return () => engine.teardown();
  }, [engine]);
  return <EngineContext.Provider value={engine}>{children}</EngineContext.Provider>;
}

/** The window's engine: `send`, `switchCompanion`, `cancel`. */
export function useChatEngine(): Pick<ChatEngine, 'send' | 'switchCompanion' | 'cancel'> {
  const engine = useContext(EngineContext);
  if (!engine) throw new Error('useChatEngine needs a ChatEngineProvider above it.');
  return engine;
}
