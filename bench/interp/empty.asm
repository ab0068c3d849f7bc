; An empty script: the start-up of the engine alone.
