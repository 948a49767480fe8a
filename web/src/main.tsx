// The entry script: set up error reports (off until the user sends one), probe
// graphics before any view can ask, follow whether the page is at rest, then
// render.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app';
import './fonts';
import { initErrorReports } from './lib/error-report';
import { queryClient } from './lib/query-client';
import { watchPageRest } from './lib/page/at-rest';
import { probeWebGL } from './lib/page/webgl';
import './styles.css';

initErrorReports();
probeWebGL();
watchPageRest();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App queryClient={queryClient} />
    </StrictMode>,
  );
}
