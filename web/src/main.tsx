// The entry script: probe graphics before any view can ask, then render.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app';
import './fonts';
import { queryClient } from './lib/query-client';
import { probeWebgl } from './lib/page/webgl';
import './styles.css';

probeWebgl();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App queryClient={queryClient} />
    </StrictMode>,
  );
}
